// Entry point of the room server.
int main() {
    return 0;
}

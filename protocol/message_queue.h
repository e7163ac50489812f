// Singly linked FIFO queues of messages, one instance per node type; the holder guards each with its own lock.
#pragma once

#include <cstdint>
#include <new>

// Base of every queue node: the queue deletes nodes through it.
class MessageNode {
public:
    MessageNode() = default;
    MessageNode(const MessageNode&) = delete;
    MessageNode& operator=(const MessageNode&) = delete;
    virtual ~MessageNode() = default;

    MessageNode* next = nullptr;
};

template <class Node> class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;
    virtual ~MessageQueue() { DeleteAll(); }

    // Makes the queue empty; instances that must not free here override it.
    virtual void Reset() { Clear(); }

    // Deletes every node, oldest first.
    virtual void Clear() { DeleteAll(); }

    // A new node linked at the tail, or null when it cannot be allocated (nothing changes then).
    virtual Node* PushNew() {
        Node* node = new (std::nothrow) Node();
        if (!node)
            return nullptr;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++count;
        return node;
    }

    // Unlinks the oldest node and hands it to the caller; null when empty.
    virtual Node* PopFront() {
        if (count == 0 || !head)
            return nullptr;
        Node* node = head;
        head = static_cast<Node*>(node->next);
        if (!head)
            tail = nullptr;
        node->next = nullptr;
        --count;
        return node;
    }

    virtual Node* Front() { return count == 0 ? nullptr : head; }

    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

protected:
    // Forgets the nodes without freeing them.
    void Forget() {
        head = nullptr;
        tail = nullptr;
        count = 0;
    }

private:
    void DeleteAll() {
        Node* node = head;
        while (node) {
            Node* next = static_cast<Node*>(node->next);
            delete node;
            node = next;
        }
        Forget();
    }
};

// Node of the generic queue: one pointer to the collected item, which the node does not own.
class GenericNode : public MessageNode {
public:
    void* item = nullptr;
};

using GenericQueue = MessageQueue<GenericNode>;

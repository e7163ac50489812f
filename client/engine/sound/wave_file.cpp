// WaveFile over our own RIFF reader; the file or resource is copied into memory whole.
#include "client/engine/sound/wave_file.h"

#include "platform/audio/data_source.h"

// Puts a file, a resource or a caller's memory behind one RIFF reader. Opening parses the header,
// ResetToData then finds the samples and Read copies them out; failures in the data leave their
// text in the error.
int WaveFile::Fail(const std::string& text) {
    error = text;
    return 0;
}

int WaveFile::Open(const char* name) {
    // Clears the old error, so a name that is not found leaves it empty.
    Close();
    if (!name)
        return 0;
    if (!plat::audio::ReadWholeFile(name, &image) && !plat::audio::FindResource(name, "WAVE", &image) &&
        !plat::audio::FindResource(name, "WAV", &image))
        return 0;
    reader.SetImage(image.data(), image.size());
    open = true;
    return ReadHeader();
}

int WaveFile::OpenMemory(const uint8_t* data, size_t size) {
    Close();
    reader.SetImage(data, size);
    open = true;
    return ReadHeader();
}

int WaveFile::ReadHeader() {
    if (!open)
        return Fail("not open");
    return reader.ReadHeader() ? 1 : Fail(reader.error());
}

int WaveFile::ResetToData() {
    if (!open)
        return Fail("not open");
    return reader.ResetToData() ? 1 : Fail(reader.error());
}

int WaveFile::Read(uint8_t* buffer, uint32_t n, uint32_t* read) {
    *read = open ? reader.Read(buffer, n) : 0;
    return open ? 1 : 0;
}

void WaveFile::Close() {
    open = false;
    // Detaches the reader before the memory it points into is freed.
    reader.SetImage(nullptr, 0);
    image = std::vector<uint8_t>();
    error.clear();
}

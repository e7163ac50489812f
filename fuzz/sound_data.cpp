// Sound files from anywhere (own music folders, pilot voices sent over the network): the RIFF WAVE reader and the
// Ogg Vorbis decoder must refuse or decode any bytes without reading outside them.
#include "platform/audio/ogg_vorbis.h"
#include "platform/audio/wave_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// libvorbisfile itself loses a few bytes on some broken seekable streams; that is not ours to find here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::audio::WaveReader reader;
    reader.SetImage(data, size);
    if (reader.ReadHeader() && reader.ResetToData()) {
        std::vector<uint8_t> block(4096);
        while (reader.Read(block.data(), uint32_t(block.size())) > 0) {
        }
        (void)plat::audio::IsPlayableFormat(reader.format(), false);
    }
    plat::audio::DecodedOgg ogg;
    plat::audio::DecodeOggMemory(data, size, size > 0 && (data[0] & 1), &ogg);
    return 0;
}

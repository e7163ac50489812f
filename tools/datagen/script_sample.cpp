// A small scrambled script with every token form, so the tests can read real generated data end to end.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"

namespace {

// Kept in step with the reader's test of generated data.
constexpr char kSampleScript[] = "// sample script\r\n"
                                 "Name = Sample Robot ;\r\n"
                                 "Values = 12, -3.5 ,@7, 1 2;\r\n"
                                 "Call(4)\r\n"
                                 "last line";

bool WriteScriptSample(const std::string& gameDir) {
    return datagen::WriteScrambledFile(gameDir + "/test/ScriptSample.spt", std::string(kSampleScript));
}

const datagen::DataWriter reg("script_sample", WriteScriptSample);

} // namespace

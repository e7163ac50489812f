// The statements of "pilot.spt" and what each one does to a resource set.
#include "client/frontend/pilot_script.h"

#include "client/frontend/pilot_data.h"
#include "platform/os/file_io.h"
#include "platform/os/message_box.h"
#include "platform/os/text.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Runs a pilot script against a resource set, one statement at a time. RunPilotScript opens the
// file and hands it to RunPilotScriptText, which loops over three calls: Next finds the keyword
// and leaves the cursor at its arguments, Execute reads those and changes the set, and
// EndStatement drops the rest of the line. The reader's cursor is shared by these steps, so the
// order matters. Between statements PilotScriptRun remembers the chosen animation table; the entry
// that "ChangePic" and "PlayOgg" change is the last one in it.
bool IsLineEnd(char c) {
    return c == '\0' || c == '\r' || c == '\n';
}

bool EndsKeyword(char c) {
    return IsLineEnd(c) || c == ' ' || c == '\t' || c == '(' || c == ';' || c == ',' || c == ')';
}

// A table byte for a picture or voice index; anything a byte cannot hold names nothing rather than wrapping
// round to a real slot.
uint8_t IndexByte(int32_t n) {
    // A plain cast would turn 300 into 44 and -1 into 255.
    return (n < 0 || n > 255) ? kNoAnimationVoice : static_cast<uint8_t>(n);
}

uint16_t FrameCount(int32_t n) {
    if (n < 0)
        return 0;
    // Saturates instead of wrapping: 70000 frames become 65535, where a cast would give 4464.
    return n > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max() : static_cast<uint16_t>(n);
}

void ShowScriptMessage(const char* textUtf8) {
    plat::os::ShowMessageBox(plat::os::Utf8ToCp932(textUtf8).c_str(), "");
}

// Lives for one run and borrows the set, the folder string and the statement reader, so the caller
// keeps them alive until the run ends.
class PilotScriptRun {
public:
    PilotScriptRun(PlayerResourceSet* set, const char* folder, PilotStatementReader* statements)
        : set_(set), folder_(folder), in_(statements) {}

    // False when the keyword is unknown and the reading has to stop.
    bool Execute(const std::string& keyword);

private:
    void LoadPic();
    void LoadOgg();
    void Animation();
    void AddEntry();
    AnimationEntry* CurrentEntry();
    // The slot index and file of a load statement; false when the statement is to be ignored.
    bool ReadLoadArguments(const char* keyword, int32_t slots, int32_t* index, std::string* file);

    PlayerResourceSet* set_;
    const char* folder_;
    PilotStatementReader* in_;
    // No table until the first valid "Animation".
    int table_ = -1;
};

bool PilotScriptRun::Execute(const std::string& keyword) {
    if (keyword == "LoadPic") {
        LoadPic();
    } else if (keyword == "LoadOgg") {
        LoadOgg();
    } else if (keyword == "Animation") {
        Animation();
    } else if (keyword == "#") {
        AddEntry();
    } else if (keyword == "ChangePic") {
        const int32_t n = in_->ReadInt();
        // Without a current entry the number is read and dropped, and the script goes on.
        if (AnimationEntry* e = CurrentEntry())
            e->picture = IndexByte(n);
    } else if (keyword == "PlayOgg") {
        const int32_t n = in_->ReadInt();
        if (AnimationEntry* e = CurrentEntry())
            e->voice = IndexByte(n);
    } else {
        ShowScriptMessage("不明なスクリプト。読み込み中断");
        return false;
    }
    return true;
}

bool PilotScriptRun::ReadLoadArguments(const char* keyword, int32_t slots, int32_t* index, std::string* file) {
    *index = in_->ReadInt();
    *file = in_->ReadFileName();
    // Both arguments are read before this test. A bad index or file name loses just this
    // statement; it does not stop the script.
    if (*index < 0 || *index >= slots)
        return false;
    if (!IsPilotFileNameSafe(*file)) {
        std::fprintf(stderr, "pilot: %s in %s names a file outside the pilot folder; ignored\n", keyword, folder_);
        return false;
    }
    return true;
}

void PilotScriptRun::LoadPic() {
    int32_t n = 0;
    std::string file;
    if (!ReadLoadArguments("LoadPic", kPilotPictureCount, &n, &file))
        return;
    const std::string path = PilotFilePath(folder_, file.c_str());
    LoadPilotPicture(&set_->pictures[n], path);
    // The name is recorded even when the picture failed to load. The byte total below grows only
    // if the file opens.
    set_->pictureNames[n] = file;
    plat::os::InputFile f;
    if (!f.Open(path))
        return;
    // Added in 64 bits and then capped: 2147483000 + 1000 gives 2147483647 instead of a negative
    // total.
    const int64_t total = int64_t{set_->totalPictureBytes} + f.Size();
    set_->totalPictureBytes = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

void PilotScriptRun::LoadOgg() {
    int32_t n = 0;
    std::string file;
    if (!ReadLoadArguments("LoadOgg", kPilotVoiceCount, &n, &file))
        return;
    const std::string path = PilotFilePath(folder_, file.c_str());
    // A second load of the slot replaces the voice instead of adding a ring beside it.
    set_->voices[n].Release();
    set_->voices[n].LoadOgg(path.c_str(), 0, PilotVoiceDuplicates(n));
    set_->voiceNames[n] = file;
}

void PilotScriptRun::Animation() {
    const int32_t n = in_->ReadInt();
    if (n < 0 || n >= kPilotAnimationTables) {
        ShowScriptMessage("不正なAnimeNo");
        // Forgetting the old table makes the entries that follow a bad number disappear, rather
        // than land in the table chosen before it.
        table_ = -1;
        return;
    }
    table_ = n;
}

void PilotScriptRun::AddEntry() {
    const int32_t frames = in_->ReadInt();
    if (table_ < 0)
        return;
    AnimationEntry e;
    e.duration = FrameCount(frames);
    e.picture = 0;
    e.voice = kNoAnimationVoice;
    // Choosing a table does not clear it, so a second "Animation" with the same number appends to
    // what is there. A new entry shows picture 0 without a voice until later statements change it.
    set_->animations[table_].push_back(e);
}

AnimationEntry* PilotScriptRun::CurrentEntry() {
    if (table_ < 0 || set_->animations[table_].empty())
        return nullptr;
    // Points into the vector, so it is good only until the next push_back on that table.
    return &set_->animations[table_].back();
}

} // namespace

bool PilotStatementReader::Next(std::string* keyword) {
    keyword->clear();
    // A reference to the reader's own cursor: moving c here also moves it for ReadInt, ReadString
    // and EndStatement.
    char*& c = reader_->cursor;
    if (!c)
        return false;
    for (;;) {
        while (*c == ' ' || *c == '\t' || *c == ';' || *c == '\r' || *c == '\n')
            ++c;
        if (*c == '\0')
            return false;
        if (*c != '\'')
            break;
        EndStatement();
    }
    if (*c == '#') {
        keyword->push_back(*c++);
    } else {
        // For "LoadPic(0,a.png)" this collects "LoadPic", and the steps below leave the cursor on
        // the 0. A line starting with ')' or ',' gives an empty keyword, which Execute treats as
        // unknown.
        while (!EndsKeyword(*c))
            keyword->push_back(*c++);
    }
    reader_->SkipBlanks();
    // The opening bracket; a statement without arguments leaves the line end alone.
    if (!IsLineEnd(*c))
        ++c;
    return true;
}

std::string PilotStatementReader::ReadFileName() {
    char buffer[kScriptStringBytes];
    reader_->ReadString(buffer);
    std::string name(buffer);
    // Cuts at the first line end before trimming blanks, so "a.png  \r\n" becomes "a.png".
    const size_t lineEnd = name.find_first_of("\r\n");
    if (lineEnd != std::string::npos)
        name.resize(lineEnd);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return name;
}

void PilotStatementReader::EndStatement() {
    char*& c = reader_->cursor;
    if (!c)
        return;
    // Stops on the terminating zero without passing it, so the following Next finds the end of the
    // text.
    while (*c && *c != '\n')
        ++c;
    if (*c == '\n')
        ++c;
}

bool IsPilotFileNameSafe(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // Compares whole path parts, split at either slash: "a/../b.png" is refused for its middle
    // part, while "a..b.png" passes. A trailing slash yields an empty last part, which the <= lets
    // through once.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

int32_t RunPilotScript(PlayerResourceSet* set, const char* folder, const char* scriptFile) {
    ScriptReader reader;
    if (!scriptFile || !reader.Open(scriptFile, 0))
        return kPilotScriptUnreadable;
    return RunPilotScriptText(set, folder, &reader);
}

int32_t RunPilotScriptText(PlayerResourceSet* set, const char* folder, ScriptReader* reader) {
    PilotStatementReader statements(reader);
    PilotScriptRun run(set, folder, &statements);
    std::string keyword;
    while (statements.Next(&keyword)) {
        // Stopping here undoes nothing: what earlier statements loaded stays in the set.
        if (!run.Execute(keyword))
            return kPilotScriptStopped;
        statements.EndStatement();
    }
    return kPilotScriptDone;
}

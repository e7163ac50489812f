// The pilot script "pilot.spt": one statement a line naming pictures and voices and describing the cut-in
// animation tables.
#pragma once

#include "client/engine/pilots/player_resource_set.h"
#include "client/engine/files/script_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

// Results of RunPilotScript.
constexpr int32_t kPilotScriptDone = 1;
constexpr int32_t kPilotScriptStopped = 0;
constexpr int32_t kPilotScriptUnreadable = -1;

// Steps through the statements of a pilot script: blanks, tabs, ';', empty lines and "'" comment lines are
// passed over; after a keyword the blanks and the opening bracket are.
class PilotStatementReader {
public:
    explicit PilotStatementReader(ScriptReader* reader) : reader_(reader) {}

    // The next statement's keyword, the cursor on its first argument; false at the end of the text.
    bool Next(std::string* keyword);
    int32_t ReadInt() { return reader_->ReadInt(); }
    // A file name argument without its trailing blanks.
    std::string ReadFileName();
    // Past the end of the current line (CR LF, or a bare LF).
    void EndStatement();

private:
    ScriptReader* reader_;
};

// A file name a script may load: relative to the pilot folder and staying inside it.
bool IsPilotFileNameSafe(std::string_view name);

// Runs the script file on the set (pictures, picture and voice names, voices, animation tables, total picture
// bytes); the files it names are taken from the folder. Nothing else of the set is touched.
int32_t RunPilotScript(PlayerResourceSet* set, const char* folder, const char* scriptFile);
// The same over a script already open in the reader.
int32_t RunPilotScriptText(PlayerResourceSet* set, const char* folder, ScriptReader* reader);

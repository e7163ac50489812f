// Readers the robot data tests check the generated folders with: the animation file by its layout (tag, text, HOD
// block, 200 animation blocks), and script texts statement by statement by the compiler's keyword table and forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robotdata {

struct AniNode {
    int32_t partFlag = 0;
    int32_t childCount = 0;
    std::string name;
    int parent = -1;
    float local[16] = {};
};

struct AniEvent {
    int32_t time = 0;
    float speed = 0;
    std::string text;
};

struct AniAnimation {
    int32_t keyCount = 0;
    size_t keysOffset = 0; // where key 0's 30-byte header starts
    std::vector<AniEvent> events;
};

struct AniFile {
    std::vector<AniNode> nodes; // depth first
    size_t hodOffset = 0, hodSize = 0;
    std::vector<AniAnimation> animations; // 200
    std::string error;                    // empty when the file follows the layout to its last byte

    int Find(const std::string& name) const;
    bool Under(int node, int ancestor) const;
};

AniFile ParseAniFile(const std::vector<uint8_t>& bytes);

// One statement of a script text.
struct Statement {
    std::string keyword;
    std::vector<double> numbers;    // numeric arguments in order
    std::vector<std::string> words; // name and word arguments in order
};

struct ScriptCheck {
    std::vector<Statement> statements;
    std::vector<std::pair<int, float>> variables; // "@n=v" assignments
    std::string error;                            // the first fault: an unknown keyword, a missing bracket, a bad word
};

// Checks a text as the compiler reads it; settings texts may hold only settings keywords and event texts only
// event keywords. Variables set before (a settings text's) are read by "@n" arguments.
ScriptCheck CheckScript(const std::string& text, bool settings, const float* variables = nullptr);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::vector<uint8_t> Unscrambled(std::vector<uint8_t> bytes);
std::string GameDir();

// The robot folders of the client's list and the two battleship folders.
extern const char* const kRobotFolders[14];
extern const char* const kShipFolders[2];

} // namespace robotdata

// Answers for the game's modal dialogs in headless runs, from the file named by ROBOT_DIALOG_ANSWERS: one line
// per opening of a dialog, "<DIALOG NAME> <button> [more words for the dialog]", taken in file order per dialog.
// A dialog with no line left (or no file) takes its default button.
#pragma once

#include <string>

namespace plat::ui {

// The next answer for the dialog: its button word ("ok", "cancel", ...) and the words after it; false when the
// dialog should take its default button.
bool TakeDialogAnswer(const char* dialogName, std::string* button, std::string* rest);

// Reads the file anew on the next call; for tests.
void ResetDialogAnswers();

} // namespace plat::ui

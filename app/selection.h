#pragma once
// The middle phase of the run: the choice of the kind of application on the menu picture, then,
// unless the candidate cancels, the form song, the form file, the form screen and the questions.
#include "app/form_file.h"
#include "ui/menu.h"

namespace app {

// The menu of the four kinds, filled afresh by ChooseApplicationKind.
extern ui::MenuRecord ApplicationMenu;

void RunApplication();
// Shows the menu picture and returns the choice; Cancelled after Esc.
ApplicationKind ChooseApplicationKind();
// Puts up the form screen for the questionnaire.
void ShowFormScreen();

}  // namespace app

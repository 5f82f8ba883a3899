// The program's windows, created once at start-up and reached through one global object each.
#pragma once

namespace verbalis
{
class TMainForm;
class TGotoForm;
class TFindForm;
} // namespace verbalis

extern verbalis::TMainForm *MainForm;
extern verbalis::TGotoForm *GotoForm;
extern verbalis::TFindForm *FindForm;

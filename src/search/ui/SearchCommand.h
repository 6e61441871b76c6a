#pragma once

class TMainForm;
class TSearchDbForm;

// Enables the main window's database search command and makes it show the search dialog modally.
void ConnectSearchCommand(TMainForm &mainForm, TSearchDbForm &searchDbForm);

#pragma once
// What a screen reader says of the window's controls, in the interface's
// language: a name for each control that has no text of its own (icons,
// lists, boxes) and a description of what each is for. Controls of the
// settings page are named by their caption and described by their group.
#include <string>

class QWidget;

namespace pelorin {

class IniFile;

// Names and describes the controls below `root` that are there now; again
// after a language switch or when pages are added.
void NameControls(QWidget* root, const IniFile& settings, const std::string& langCode);

}  // namespace pelorin

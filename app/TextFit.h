#pragma once
// Keeps a control's text from setting the window's width. The control keeps
// the minimum width it has when this is called (with its layout caption),
// whatever text it is given later; a text that does not fit is drawn elided
// (labels) or cut (buttons and options), and the control's tooltip then
// holds the whole text.
class QWidget;

namespace pelorin {

void KeepTextWidth(QWidget* control);

}  // namespace pelorin

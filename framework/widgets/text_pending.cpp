// Temporary: label drawing until the font classes land.
#include "framework/widgets/button_widget.h"

namespace Kit {

ButtonWidget::~ButtonWidget() = default;
void ButtonWidget::SetFont(Font*) {}
void ButtonWidget::EnsureFont() {}
// Draws nothing, whatever label, position and colour are passed.
void ButtonWidget::DrawLabel(Graphics*, int, int, const Color&) {}
// The position is the text offsets alone, with no label size taken into account.
Point ButtonWidget::LabelPosition() { return Point(mTextOffsetX, mTextOffsetY); }
int ButtonWidget::LabelWidth() { return 0; }

} // namespace Kit

#include "framework/widgets/dialog.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/hyperlink_widget.h"

namespace Kit {

Dialog::~Dialog() = default;
void Dialog::SetButtonFont(Font*) {}
void Dialog::SetHeaderFont(Font*) {}
void Dialog::SetLinesFont(Font*) {}
// Returns 0 for every width, so the result says nothing about the dialog's content.
int Dialog::GetPreferredHeight(int) { return 0; }
void Dialog::EnsureFonts() {}
void Dialog::DrawText(Graphics*) {}
void DialogButton::DrawCenteredLabel(Graphics*) {}
void HyperlinkWidget::Draw(Graphics*) {}

} // namespace Kit

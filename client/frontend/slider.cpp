// Trackbar messages sent to the attached control.
#include "client/frontend/slider.h"

#include "platform/ui/dialog.h"

#include <cstdint>

// Forwards each slider operation as a message to the control with the attached id, remembering
// just the dialog and that id. Until Attach supplies a dialog, the setters do nothing and GetPos
// returns 0.
void Slider::Attach(plat::ui::Dialog* dialog, int itemId) {
    dialog_ = dialog;
    itemId_ = itemId;
}

void Slider::SetRange(int minimum, int maximum, bool redraw) {
    if (!dialog_)
        return;
    // Both limits share one value, minimum in the low 16 bits and maximum above it: 0 and 100 give
    // 0x640000.
    const intptr_t range = (minimum & 0xFFFF) | static_cast<intptr_t>(maximum & 0xFFFF) << 16;
    dialog_->SendItemMessage(itemId_, plat::ui::kTrackSetRange, redraw, range);
}

void Slider::SetPos(int position, bool redraw) {
    if (dialog_)
        dialog_->SendItemMessage(itemId_, plat::ui::kTrackSetPos, redraw, position);
}

int Slider::GetPos() const {
    return dialog_ ? static_cast<int>(dialog_->SendItemMessage(itemId_, plat::ui::kTrackGetPos, 0, 0)) : 0;
}

void Slider::SetLineSize(int step) {
    if (dialog_)
        dialog_->SendItemMessage(itemId_, plat::ui::kTrackSetLineSize, 0, step);
}

// A trackbar control of a dialog, as the settings dialog drives it.
#pragma once

namespace plat::ui {
class Dialog;
}

class Slider {
public:
    void Attach(plat::ui::Dialog* dialog, int itemId);
    void SetRange(int minimum, int maximum, bool redraw);
    void SetPos(int position, bool redraw);
    int GetPos() const;
    void SetLineSize(int step);

private:
    plat::ui::Dialog* dialog_ = nullptr;
    int itemId_ = 0;
};

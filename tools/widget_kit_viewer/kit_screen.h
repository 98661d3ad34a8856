#pragma once

// KitScreen: a screen that shows the interface widget kit together, read from the sample
// interface file: the small-hint band, the gem button with its click mask and tooltip,
// four-state menu buttons and two tab pages under a tab control. A test and the viewer tool
// build it; it is no screen of the game.
//
// Pressing the gem shows a small hint and makes the page that is not shown blink; pressing a
// menu button shows another hint. Tooltips and the band live on the widget manager, above
// the screen.

#include "boards/c2_tooltip_holder.h"
#include "boards/four_state_button_container.h"
#include "boards/small_hint_shower.h"
#include "boards/tabs.h"
#include "boards/tb_button.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"

#include <memory>
#include <string>
#include <vector>

namespace kitscreen {

inline constexpr const char* kSampleFile = "interface/iface_xmls/widget_kit.xml";
inline constexpr const char* kTooltipFile = "interface/tooltips_iface.xml";
inline constexpr int kGemId = 301;
inline constexpr const char* kGemHint = "The gem was pressed: the page behind calls for attention.";
inline constexpr const char* kMenuHint = "A menu button was pressed.";

// Draws the small-hint band over everything and takes the clicks that land on it.
class BandWidget : public Kit::Widget {
public:
    explicit BandWidget(tb::SmallHintContainer& hints);
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

private:
    tb::SmallHintContainer& mHints;
};

class KitScreen : public Kit::Widget, public Kit::ButtonListener {
public:
    explicit KitScreen(const std::string& file = kSampleFile);
    ~KitScreen() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using ButtonListener::ButtonPress;
    void ButtonDepress(int id) override;

    tb::C2ToolTipHolder mTips;
    tb::SmallHintContainer mHints;
    std::unique_ptr<TbButton> mGem;
    FourStateButtonContainer mMenu;
    std::vector<std::unique_ptr<Tab>> mPages;
    TabControl mTabs;
    std::unique_ptr<BandWidget> mBand;
};

} // namespace kitscreen

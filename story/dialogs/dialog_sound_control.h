#pragma once

// The voice-volume panel the dialog player slides in during longer dialogs: a check box (id
// 100) that mutes sound group "dlg" and a slider (id 101) that sets its volume. Its layout comes
// from the "DlgSoundControl" element of "interface/dialogs.xml" or the file its "xml" names;
// a file that does not load gives the default layout (a check box on a black panel).

#include "boards/decor.h"
#include "framework/widgets/checkbox.h"
#include "framework/widgets/slider.h"
#include "framework/widgets/widget.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class XmlNode;

class DialogSoundControl : public Kit::Widget,
                           public Kit::CheckboxListener,
                           public Kit::SliderListener,
                           public Decor::DecorContainer {
public:
    static constexpr int kCheckboxId = 100;
    static constexpr int kSliderId = 101;

    DialogSoundControl();
    ~DialogSoundControl() override;

    virtual void load(const XmlNode& node);
    // The slider shows the "dlg" volume (0.75 when the sound system has no such group).
    virtual void initValue();
    virtual void defaultLayout();

    void CheckboxToggled(int id, bool checked) override;
    void SliderMoved(int id, double value) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;

    [[nodiscard]] Kit::Checkbox* checkbox() const { return mCheckbox.get(); }
    [[nodiscard]] Kit::Slider* slider() const { return mSlider.get(); }

private:
    // `chain`: the files followed so far, outermost first.
    void loadNested(const XmlNode& node, std::vector<std::string>& chain);

    std::unique_ptr<Kit::Checkbox> mCheckbox;
    std::unique_ptr<Kit::Slider> mSlider;
    boost::intrusive_ptr<Kit::Image> mSliderImage;
    boost::intrusive_ptr<Kit::Image> mThumbImage;
    boost::intrusive_ptr<Kit::Image> mBackground;
};

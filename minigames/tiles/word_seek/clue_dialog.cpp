/*
 * Runs the clue panel and the fireworks behind it. The constructor reads the look from the dialog
 * file; showIn adds the dialog to a manager, upon which AddedToManager adds the continue button as
 * a widget of its own. Each Update moves the slide, steps the fireworks and lays the button on the
 * panel again. A press starts the slide-out, and onDisappeared takes both widgets out before it
 * tells the owner.
 */
#include "minigames/tiles/word_seek/clue_dialog.h"

#include "base/logic_tick.h"
#include "base/mersenne_twister.h"
#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <algorithm>

namespace {

// The given application wins over the global one; null when neither exists.
AbstractSoundSystem* sounds(BaseApp* app) {
    BaseApp* game = app != nullptr ? app : boards::gameApp();
    return game != nullptr ? game->sfxSystem.get() : nullptr;
}

} // namespace

// --- fireworks ---------------------------------------------------------------------------------

Fireworks::Fireworks(const XmlNode& node)
    : randomTime(node.getFloat("random_time")), constantTime(node.getFloat("constant_time")),
      maxRunning(node.getInt("max")) {
    for (XmlNode particle = node.child("particle"); particle.isValid(); particle.next())
        templates.emplace_back(
            new ParticlesAutoStopWrapper(particle.getString("path"), particle.getFloat("autostop")));
}

Fireworks::~Fireworks() = default;

void Fireworks::update(float dt) {
    elapsed += dt;
    // nextLaunch starts at 0, so the first update with a positive dt launches at once.
    if (elapsed > nextLaunch) {
        // Gaps that add up to nothing would never let the launch time catch up: one launch per
        // update then.
        const bool oneOnly = randomTime + constantTime <= 0.0f;
        do {
            const int n = launchesSinceSound;
            const int r = Kit::Rand(5);
            launchesSinceSound = n + 1;
            // n is the number of launches since the last sound, and r is drawn anew for each
            // launch. With n = 3 only r = 0 sounds, on the 4th launch; with n = 7 even r = 4 does,
            // so the 8th cannot stay silent.
            if (n >= r + 3) {
                boards::playSound("fireworks");
                launchesSinceSound = 0;
            }
            launch();
            // Counted on from the planned time, not from elapsed, so a long step makes up for the
            // launches it missed: with a constant 0.5 and no random share, a first dt of 1.2
            // launches three times and leaves nextLaunch at 1.5.
            nextLaunch += Kit::RandFloat(randomTime) + constantTime;
        } while (!oneOnly && nextLaunch < elapsed);
    }
    // Runs after the launches, so a burst that has just ended still counted against maxRunning
    // there. New bursts get their first step below, in this same update.
    std::erase_if(running, [](const ParticlesWrapperPtr& burst) { return burst->isFinished(); });
    for (ParticlesWrapperPtr& burst : running)
        burst->update(dt);
}

void Fireworks::launch() {
    ++launches;
    // Returning here draws no random numbers for template or position, and keeps the modulo below
    // from dividing by zero.
    if (templates.empty() || static_cast<int>(running.size()) >= maxRunning) return;
    const std::size_t index = static_cast<std::size_t>(platform::Rand()) % templates.size();
    ParticlesWrapperPtr burst = templates[index]->clone();
    // y is drawn before x; swapping the lines would give each axis the other's random number.
    const float y = kAreaY + Kit::RandFloat(kAreaHeight);
    const float x = kAreaX + Kit::RandFloat(kAreaWidth);
    burst->setPosition(x, y);
    running.push_back(std::move(burst));
}

void Fireworks::draw(Kit::Graphics* g) {
    for (ParticlesWrapperPtr& burst : running)
        burst->draw(g);
}

// --- dialog ------------------------------------------------------------------------------------

ClueDialog::ClueDialog(BaseApp* app, const std::string& dialogPath, const std::string& imagePath,
                       const std::string& textId, ClueDialogCloseHandler* closeHandler)
    : CommonMenuWidget(app), owner(closeHandler) {
    XmlDocument doc;
    (void)doc.load(dialogPath);
    panelImage = loadImage(doc.child("Background").getString("path"));
    Kit::Point pos;
    continueButton.reset(createButtonFromXml("BUTTON_CONTINUE", doc, 0, "continue_button", pos));
    continueButtonPos = pos;
    const XmlNode text = doc.child("Text");
    textRect = readRect(text, "x", "y", "w", "h");
    if (BaseApp* game = app != nullptr ? app : boards::gameApp(); game != nullptr)
        textFont = game->createFontCopy(text.getString("font"));
    textColor = readColor(text, "font_color");
    if (const XmlNode particles = doc.child("Particles");
        particles.isValid() && particles.child("particle").isValid())
        fireworks = std::make_unique<Fireworks>(particles);
    clueImage = loadImage(imagePath);
    clueText = boards::textFor(textId);
    if (AbstractSoundSystem* system = sounds(mApp)) system->loadSound(kSoundPath, kSound, "");
}

ClueDialog::~ClueDialog() {
    // The button is freed with the dialog, so a manager that still holds it must let go first.
    if (continueButton && continueButton->mWidgetManager != nullptr)
        continueButton->mWidgetManager->RemoveWidget(continueButton.get());
    if (AbstractSoundSystem* system = sounds(mApp)) system->unloadSound(kSound);
}

// Everything on the panel is placed from this point: a panel at (281, 100) with a slide offset of
// (0, -300) gives (281, -200).
Kit::Point ClueDialog::panelOrigin() const {
    const Kit::Point offset = slideOffset();
    return Kit::Point(offset.mX + panelPos.mX, offset.mY + panelPos.mY);
}

void ClueDialog::placeButton() {
    if (!continueButton) return;
    const Kit::Point origin = panelOrigin();
    // The button takes the size of its normal image, or 0 by 0 without one.
    const Kit::Image* normal = continueButton->mButtonImage.get();
    continueButton->Resize(origin.mX + continueButtonPos.mX, origin.mY + continueButtonPos.mY,
                           normal != nullptr ? normal->GetWidth() : 0,
                           normal != nullptr ? normal->GetHeight() : 0);
}

void ClueDialog::setPanelPosition(int x, int y) {
    panelPos = Kit::Point(x, y);
    placeButton();
}

void ClueDialog::showIn(Kit::WidgetManager* container) {
    if (container == nullptr) return;
    Resize(0, 0, container->mWidth, container->mHeight);
    container->AddWidget(this);
    boards::playSound(kSound);
}

void ClueDialog::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (continueButton) manager->AddWidget(continueButton.get());
}

void ClueDialog::Update() {
    MarkDirty();
    // The slide moves before placeButton, which reads the new offset; the other way round the
    // button would trail the panel by one update.
    updateAppear();
    if (fireworks) fireworks->update(Kit::kTickSeconds);
    placeButton();
}

void ClueDialog::Draw(Kit::Graphics* g) {
    if (fireworks) fireworks->draw(g);
    const Kit::Point origin = panelOrigin();
    if (panelImage) g->DrawImage(panelImage.get(), origin.mX, origin.mY);
    if (clueImage)
        g->DrawImage(clueImage.get(), origin.mX + clueImageOffset.mX, origin.mY + clueImageOffset.mY);
    g->SetColor(textColor);
    g->SetFont(textFont.get());
    if (textFont)
        g->WriteWordWrapped(
            Kit::Rect(textRect.mX + origin.mX, textRect.mY + origin.mY, textRect.mWidth, textRect.mHeight),
            clueText, -1, 0);
}

void ClueDialog::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    placeButton();
}

// The mark is set before the removals, so a repeated call, even one made from within them, does
// nothing. A call without a manager returns before the mark and leaves a later close possible.
void ClueDialog::onDisappeared() {
    if (told) return;
    Kit::WidgetManager* manager = mWidgetManager;
    if (manager == nullptr) return;
    told = true;
    if (continueButton && continueButton->mWidgetManager != nullptr)
        manager->RemoveWidget(continueButton.get());
    manager->RemoveWidget(this);
    // Comes last: the owner may delete the dialog in this call, so no member may be touched after
    // it.
    if (owner != nullptr) owner->onClueDialogClosed();
}

void ClueDialog::ButtonDepress(int) {
    // A further press during the slide-out must not start it again.
    if (!isDisappearing()) startDisappear();
}

#include "boards/showing_pictures.h"

ShowingPictures::ShowingPictures(const XmlNode&, ShowingPicturesHandler* handler) : mHandler(handler) {}
ShowingPictures::~ShowingPictures() = default;
void ShowingPictures::next() {}
void ShowingPictures::update(float dt) { mClock += dt; }
void ShowingPictures::draw(Kit::Graphics*) {}
bool ShowingPictures::isFading() const { return false; }
graphic::Graphic* ShowingPictures::picture(int) const { return nullptr; }
graphic::Graphic* ShowingPictures::current() const { return nullptr; }
graphic::Graphic* ShowingPictures::outgoing() const { return nullptr; }

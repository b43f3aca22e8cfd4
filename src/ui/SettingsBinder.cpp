/*
 * Carries settings between an AppSettings value and the window's widgets, found by object name.
 * One table, forEachControl, pairs control names with fields and serves both directions:
 * ApplySettingsToControls writes through it with SetControlValue, CollectSettingsFromControls
 * reads through it with ControlValue. Folders, language and skin travel through the FolderSet and
 * AppFlags structs instead, and text fields and the colour swatch are handled one by one. A
 * control that is absent is skipped when writing and leaves its stored value alone when reading.
 */
#include "ui/SettingsBinder.h"

#include "platform/Folders.h"
#include "ui/AppState.h"
#include "ui/CodecBox.h"
#include "ui/panels/ColourSwatch.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

namespace velmora {

void SetControlValue(QWidget* root, const char* name, double value) {
    QWidget* w = root->findChild<QWidget*>(QLatin1String(name));
    if (!w) return;
    // Halves round away from zero, so 2.5 becomes 3. The double spin box alone takes the value
    // unrounded; a button given 0.4 ends up unchecked.
    const int whole = int(std::lround(value));
    // Qt signals a change only; the settings reader expects the handlers of check boxes, lists and
    // number fields to run on every assignment (an opened project re-applies what it holds).
    if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
        s->setValue(whole); // clamps; signals only on a change, like the sliders it stands for
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        const double before = d->value();
        d->setValue(value);
        // When the field already held the value, setValue stays silent and the signal is sent by
        // hand. The comparison uses the value after clamping and rounding: a field at its maximum
        // 10 that is given 12 stays at 10 and still signals.
        if (d->value() == before) emit d->valueChanged(before);
    } else if (auto* i = qobject_cast<QSpinBox*>(w)) {
        const int before = i->value();
        i->setValue(whole);
        if (i->value() == before) emit i->valueChanged(before);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int before = c->currentIndex();
        // An index outside the list, negative ones included, lands on the last item: with five
        // items both 99 and -1 select item 4. An empty list stays at -1.
        c->setCurrentIndex(whole >= 0 && whole < c->count() ? whole : (c->count() > 0 ? c->count() - 1 : -1));
        // A list without a selection sends nothing, so handlers are not called by hand with index
        // -1.
        if (c->currentIndex() == before && before >= 0) emit c->currentIndexChanged(before);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const bool before = b->isChecked();
        b->setChecked(whole != 0);
        if (b->isChecked() == before) emit b->toggled(before);
    }
}

// A name that is not found becomes a null widget, which the overload below answers with the
// fallback.
double ControlValue(const QWidget* root, const char* name, double fallback) {
    return ControlValue(root->findChild<QWidget*>(QLatin1String(name)), fallback);
}

// Gives each kind of control as a double: position, number, item index, or 1 and 0 for a check
// mark. A null pointer or another kind of widget gives the fallback, so a caller that passes the
// present value as fallback loses nothing.
double ControlValue(const QWidget* w, double fallback) {
    if (!w) return fallback;
    if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return s->value();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w)) return d->value();
    if (auto* i = qobject_cast<const QSpinBox*>(w)) return i->value();
    // No selection means index -1, which is not a value to store; the fallback stands in, so an
    // empty list does not overwrite a stored index.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentIndex() >= 0 ? c->currentIndex() : fallback;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
    return fallback;
}

namespace {

// One row per stored control, in the order the file is read.
template <typename Visit> void forEachControl(AppSettings& s, Visit&& visit) {
    // A new setting needs one row here to be both applied and collected. The visitor gets a
    // reference to the field and may change it. Rows are applied from top to bottom and handlers
    // run at each one, so moving a row changes what its handler finds in the other controls.
    visit("CBCopy", s.settings.copyBoothPicture);
    visit("CBMute", s.settings.mute);
    visit("CodecBox", s.settings.codec);
    visit("RateBox", s.settings.framerate);
    visit("BrightBar", s.colours.brightness);
    visit("ContrastBar", s.colours.contrast);
    visit("SaturationBar", s.colours.saturation);
    visit("RedBar", s.colours.red);
    visit("GreenBar", s.colours.green);
    visit("BlueBar", s.colours.blue);
    visit("PictTransInBox", s.transition.pictureIn);
    visit("PictTransOutBox", s.transition.pictureOut);
    visit("VideoTransInBox", s.transition.videoIn);
    visit("VideoTransOutBox", s.transition.videoOut);
    visit("VidFadeIn", s.transition.videoFadeIn);
    visit("VidFadeOut", s.transition.videoFadeOut);
    visit("PictFadeIn", s.transition.pictureFadeIn);
    visit("PictFadeOut", s.transition.pictureFadeOut);
    visit("DuraEdit", s.cinema.movieLength);
    visit("FreqBox", s.cinema.frequency);
    visit("FrameBox", s.cinema.framerate);
    visit("DynamicBox", s.cinema.movement);
    visit("CBVideo", s.cinema.activateCinema);
    visit("SmoothMotion", s.cinema.smoothMotion);
    visit("CBInvert", s.others.invert);
    visit("BlendBar", s.timers.blend);
    visit("ShowBar", s.timers.show);
    visit("FlyBar", s.timers.fly);
    visit("SleepBar", s.timers.sleep);
    visit("WaitBar", s.timers.waitBooth);
    visit("BoothBar", s.timers.showBooth);
    visit("ComBar", s.timers.video);
    visit("PictBar", s.timers.picture);
    visit("SnapEdit", s.timers.webcam);
    visit("EngineBox", s.mosaic.engine);
    visit("CellSpin", s.mosaic.size);
    visit("AmountSpin", s.mosaic.amount);
    visit("Qbar", s.mosaic.quality);
    visit("DistBar", s.mosaic.distance);
    visit("CBForceGray", s.mosaic.grayscale);
    visit("MaskBox", s.mosaic.mask);
    visit("ShapeBar", s.mosaic.shape);
    visit("BlendBar2", s.mosaic.blend);
    visit("ColBar2", s.mosaic.colorize);
    visit("CorrectBox", s.mosaic.correctBoothColour);
    visit("CorrectBox2", s.mosaic.correctLibraryColour);
    visit("StartSizeBar", s.mosaic.startsize);
    visit("RebuildBox", s.mosaic.manyfold);
    visit("TransparentBox", s.mosaic.transparency);
    visit("CBClear", s.mosaic.clearMosaic);
    // SceneBox1 goes before SceneBox2 because ScenarioBuilder ties the second to the first. If
    // both are stored as 1, the first row sets SceneBox2 to 0, the second sets it to 1 again, and
    // that signal puts it back to 0.
    visit("SceneBox1", s.scenario.box1);
    visit("SceneBox2", s.scenario.box2);
    visit("SceneBox3", s.scenario.box3);
    visit("SceneBox4", s.scenario.box4);
    visit("SceneBox5", s.scenario.box5);
    visit("SceneBox6", s.scenario.box6);
    visit("GuestPort", s.guests.port);
    visit("GuestModerate", s.guests.moderate);
    visit("GuestMaxSize", s.guests.maxSizeMb);
    visit("GuestShowQr", s.guests.showQr);
    visit("GuestQrCorner", s.guests.qrCorner);
    visit("GuestKeepUp", s.guests.keepUp);
    visit("GuestKeepUpFloor", s.guests.keepUpFloor);
    visit("GuestEnabled", s.guests.enabled); // last: switching on reads the others
}

} // namespace

// Folders and flags are filled before the table is walked, so handlers set off by the controls
// already find the new folders, language and skin index. The skin is only noted in the flags here,
// not applied.
void ApplySettingsToControls(QWidget* root, const AppSettings& settings, FolderSet& folders,
                             AppFlags& flags) {
    // The table hands out writable references, so it needs a copy it may change; the caller's
    // settings stay as they are.
    AppSettings s = settings;
    folders.sourceFolder = s.settings.sourcePath;
    folders.initialFolder = s.settings.picturePath;
    folders.boothFolder = s.settings.boothPicturePath;
    folders.commercialsFolder = s.settings.videoPath;
    folders.copyFolder = s.settings.copyPath;
    folders.recordingFolder = s.settings.recordingPath;
    flags.languageName = s.settings.language;
    // Keeps the low byte, so the index lies between 0 and 255: 256 becomes 0 and -1 becomes 255.
    // ApplySkin answers an index beyond its list with the default look.
    flags.skinIndex = s.settings.skin & 0xff;
    if (auto* name = root->findChild<QLineEdit*>(QStringLiteral("RecordName")))
        name->setText(s.settings.recording);
    if (auto* back = root->findChild<ColourSwatch*>(QStringLiteral("BackCol")))
        back->setColour(s.others.backcolour);
    if (auto* code = root->findChild<QLineEdit*>(QStringLiteral("GuestCode"))) code->setText(s.guests.code);
    // The codec row may leave its box on the last item when the stored number names none. The
    // codec is therefore looked up again after this walk, from the stored number and not from the
    // box; with an empty list that number goes into the flag unchanged.
    forEachControl(s, [root](const char* name, auto& value) { SetControlValue(root, name, double(value)); });
    // An index that names no item (the default 99, a list that changed) is resolved, not clamped.
    if (auto* codec = root->findChild<QComboBox*>(QStringLiteral("CodecBox")))
        flags.codecIndex = codec->count() > 0 ? SelectStoredCodec(codec, s.settings.codec) : s.settings.codec;
}

AppSettings CollectSettingsFromControls(const QWidget* root, const AppSettings& previous,
                                        const FolderSet& folders, const AppFlags& flags) {
    // Starting from the earlier settings keeps the fields that are not collected here, such as
    // scenario.sources and scenario.commercials, which SourceLists::StoreSelection fills.
    AppSettings s = previous;
    s.settings.sourcePath = folders.sourceFolder;
    s.settings.picturePath = folders.initialFolder;
    s.settings.boothPicturePath = folders.boothFolder;
    s.settings.videoPath = folders.commercialsFolder;
    s.settings.copyPath = folders.copyFolder;
    s.settings.recordingPath = folders.recordingFolder;
    s.settings.language = flags.languageName;
    s.settings.skin = flags.skinIndex;
    if (auto* name = root->findChild<QLineEdit*>(QStringLiteral("RecordName")))
        s.settings.recording = name->text();
    if (auto* back = root->findChild<ColourSwatch*>(QStringLiteral("BackCol")))
        s.others.backcolour = back->colour();
    if (auto* code = root->findChild<QLineEdit*>(QStringLiteral("GuestCode"))) s.guests.code = code->text();
    // The operator switches between the two source tabs; the one shown is stored.
    auto* pages = root->findChild<QTabWidget*>(QStringLiteral("PageControl3"));
    // Whether the tab is visible counts, not whether it is the selected one. If TabSource is not a
    // page of PageControl3, the earlier sourceview stays.
    auto* thumbnails = root->findChild<QWidget*>(QStringLiteral("TabSource"));
    if (pages && thumbnails && pages->indexOf(thumbnails) >= 0)
        s.settings.sourceview = pages->isTabVisible(pages->indexOf(thumbnails));
    forEachControl(s, [root](const char* name, auto& value) {
        using T = std::decay_t<decltype(value)>;
        // The field's present value is the fallback, so a missing control leaves it unchanged.
        // Otherwise the control's own value wins: a stored 150 that a slider had cut to its
        // maximum of 100 is collected as 100.
        const double v = ControlValue(root, name, double(value));
        if constexpr (std::is_same_v<T, bool>)
            value = v != 0;
        else if constexpr (std::is_same_v<T, int>)
            value = int(std::lround(v));
        else
            value = v;
    });
    return s;
}

} // namespace velmora

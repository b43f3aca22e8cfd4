/*
 * Fills the window's lists with the files of four folders and keeps the check marks of paired
 * lists equal. SourcesInit comes first; from then on a row number is also the index into the
 * matching path list. A mark changed in one list reaches its twin through itemChanged, with
 * mirroring_ stopping the echo, while the Sync methods copy whole lists at once. Marks are stored
 * and queried from the thumbnail lists. The current source also yields a small sample picture for
 * the colour corrections.
 */
#include "ui/SourceLists.h"

#include "engine/JpegDecode.h"
#include "engine/PictureFiles.h"
#include "engine/RandomGenerator.h"
#include "engine/Resample.h"
#include "engine/SourcePicture.h"
#include "media/CommercialKinds.h"
#include "platform/Folders.h"
#include "ui/AppState.h"
#include "ui/PlainText.h"
#include "ui/ThumbnailLoader.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int CorrectionSampleWidth = 480;

// Listed with the system's reader: regular files (or links to one) only, and a name that is not
// UTF-8 is renamed to a readable one (logged), as Qt could not reopen it under the name it decodes.
QStringList filesWithExtensions(const QString& folder, const QStringList& extensions, QStringList* notices) {
    if (folder.isEmpty()) return {};
    // The ending is compared in lower case, so "a.JPG" matches "jpg". A dot in first place does
    // not count: ".jpg" is a name without an ending and is left out.
    const auto wanted = [&extensions](const QString& name) {
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        return dot > 0 && extensions.contains(name.mid(dot + 1).toLower());
    };
    PictureListing listing = ListFiles(folder, wanted, QString());
    *notices << listing.renamed;
    // Upper and lower case sort together. The order matters beyond display, since a file's place
    // in it is the index by which the lists, the flags and the stored selection refer to it.
    std::sort(listing.names.begin(), listing.names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : listing.names)
        paths << dir.filePath(name);
    return paths;
}

// A missing list gives no marks at all, which setChecks in turn treats as nothing to change.
QList<bool> checksOf(const QListWidget* list) {
    QList<bool> checks;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            checks << (list->item(i)->checkState() == Qt::Checked);
    return checks;
}

void setChecks(QListWidget* list, const QList<bool>& checks) {
    if (!list) return;
    // Stops at the shorter of the two: three marks for a list of five set the first three items
    // and leave the last two as they are.
    for (int i = 0; i < list->count() && i < checks.size(); ++i)
        list->item(i)->setCheckState(checks.at(i) ? Qt::Checked : Qt::Unchecked);
}

// Returns string literals, which live as long as the program, so the constructor's handlers can
// keep the bare pointer.
const char* twinOf(const QString& name) {
    if (name == QLatin1String("MultiSource")) return "SourceBox";
    if (name == QLatin1String("SourceBox")) return "MultiSource";
    if (name == QLatin1String("MultiVideo")) return "VideoBox";
    if (name == QLatin1String("VideoBox")) return "MultiVideo";
    return nullptr;
}

} // namespace

SourceLists::SourceLists(QWidget* root) : QObject(root), root_(root) {
    // Either view's check mark reaches the other at once, whoever changed it.
    for (const char* name : {"MultiSource", "SourceBox", "MultiVideo", "VideoBox"}) {
        QListWidget* l = list(name);
        if (!l) continue;
        const char* twin = twinOf(l->objectName());
        connect(l, &QListWidget::itemChanged, this,
                [this, twin](QListWidgetItem* item) { mirror(item, twin); });
    }
    for (const char* name : {"MultiSource", "MultiVideo"})
        if (QListWidget* l = list(name)) {
            // These colours are set on the lists themselves, so they hold against the palette that
            // ApplySkin gives the whole application.
            QPalette palette = l->palette();
            palette.setColor(QPalette::Highlight, QColor(128, 0, 0));
            palette.setColor(QPalette::HighlightedText, Qt::white);
            l->setPalette(palette);
        }
    // The plain lists take the skin's button face, and follow it when the skin changes.
    for (const char* name : {"SourceBox", "VideoBox"})
        if (QListWidget* l = list(name)) l->viewport()->setBackgroundRole(QPalette::Button);
    // Two boxes stand for one setting: each follows the other.
    auto* mute = root_->findChild<QCheckBox*>(QStringLiteral("CBMute"));
    auto* mute2 = root_->findChild<QCheckBox*>(QStringLiteral("CBMute2"));
    if (mute && mute2) {
        // The two connections do not chase each other: setChecked sends toggled only when the
        // state changes, so the second box's answer ends the round.
        connect(mute, &QCheckBox::toggled, mute2, &QCheckBox::setChecked);
        connect(mute2, &QCheckBox::toggled, mute, &QCheckBox::setChecked);
    }
}

QListWidget* SourceLists::list(const char* name) const {
    return root_->findChild<QListWidget*>(QLatin1String(name));
}

void SourceLists::mirror(QListWidgetItem* item, const char* to) {
    // Setting the twin's mark sends itemChanged from the twin, which would come straight back
    // here; the flag ends that.
    if (mirroring_ || !item) return;
    QListWidget* twin = list(to);
    const int row = item->listWidget()->row(item);
    // The twin may be absent or hold fewer items, so the row is checked before it is used.
    if (!twin || row < 0 || row >= twin->count()) return;
    mirroring_ = true;
    // itemChanged also reports other item data, such as a new icon. The mark copied then is the
    // one the twin already has, and nothing changes.
    twin->item(row)->setCheckState(item->checkState());
    mirroring_ = false;
}

void SourceLists::fill(const char* thumbs, const char* plain, const QStringList& paths, bool checkable) {
    // Mirroring is off while the lists are rebuilt, as their rows do not match until both are
    // full.
    mirroring_ = true;
    for (QListWidget* l : {list(thumbs), plain ? list(plain) : nullptr}) {
        if (!l) continue;
        l->clear();
        for (const QString& path : paths) {
            // Flags, mark and tooltip are set before the item joins the list, so no change signals
            // go out for them. The list then owns the item, and clear() deletes it on the next
            // fill.
            auto* item = new QListWidgetItem(QFileInfo(path).fileName());
            if (checkable) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
            item->setToolTip(PlainToolTip(path));
            l->addItem(item);
        }
    }
    mirroring_ = false;
    // Paths are handed over in row order, so path i belongs to item i.
    if (loader_) loader_->load(list(thumbs), paths);
}

void SourceLists::SourcesInit(const FolderSet& folders, AppFlags& flags, RandomGenerator& random) {
    // Created on the first call, with that call's temp folder, and kept for later ones; as a child
    // of this object it is deleted with it. It must exist before the first fill, which hands it
    // the thumbnails to load.
    if (!loader_) loader_ = new ThumbnailLoader(folders.tempFolder + QStringLiteral("/Thumbnails"), this);

    sources_ = filesWithExtensions(folders.sourceFolder, {"jpg", "bmp", "jpeg", "png"}, &notices_);
    fill("MultiSource", "SourceBox", sources_, true);
    flags.sourceCount = int(sources_.size());
    // With no sources the index is -1 and no random number is drawn.
    flags.currentSourceIndex = sources_.isEmpty() ? -1 : random.next(flags.sourceCount);
    if (auto* l = list("MultiSource"); l && flags.currentSourceIndex >= 0)
        l->setCurrentRow(flags.currentSourceIndex);

    // Index -1 gives an empty path, which empties the sample instead of leaving an old one.
    makeCorrectionSample(sourcePath(flags.currentSourceIndex));

    commercials_ = filesWithExtensions(folders.commercialsFolder, CommercialExtensions(), &notices_);
    fill("MultiVideo", "VideoBox", commercials_, true);
    flags.commercialCount = int(commercials_.size());
    flags.currentCommercialIndex = commercials_.isEmpty() ? -1 : random.next(flags.commercialCount);
    if (auto* l = list("MultiVideo"); l && flags.currentCommercialIndex > 0)
        l->setCurrentRow(flags.currentCommercialIndex);

    frames_ = filesWithExtensions(folders.framesFolder, {"png"}, &notices_);
    fill("MultiFrame", nullptr, frames_, false);
    if (auto* l = list("MultiFrame"); l && !frames_.isEmpty())
        l->setCurrentRow(random.next(int(frames_.size())));

    masks_ = filesWithExtensions(folders.masksFolder, {"jpg", "jpeg", "bmp", "png"}, &notices_);
    fill("MultiMask", nullptr, masks_, false);
    // The last mask is never the first one chosen.
    if (auto* l = list("MultiMask"); l && !masks_.isEmpty())
        l->setCurrentRow(random.next(int(masks_.size()) - 1));

    SyncListChecks();
}

void SourceLists::makeCorrectionSample(const QString& path) {
    // Cleared first, so an empty path or a picture that cannot be read ends with a null sample.
    // The preview and the signal's listeners are still told of it.
    correctionSample_ = {};
    if (!path.isEmpty()) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        // A JPEG is decoded at the smallest scale still wide enough: start-up stays quick.
        QImage picture = (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
                             ? DecodeJpegAtLeast(path, CorrectionSampleWidth, 1)
                             : LoadSourcePicture(path).picture;
        if (!picture.isNull()) {
            // The height follows the picture's proportions: 4000 by 3000 gives 480 by 360. A strip
            // of 20000 by 10 would round to 0, so at least one row is kept.
            const int height = std::max(
                1, int(std::nearbyint(double(CorrectionSampleWidth) * picture.height() / picture.width())));
            correctionSample_ = ResizePicture(picture, CorrectionSampleWidth, height, LanczosFilter);
        }
    }
    if (auto* preview = root_->findChild<PicturePreview*>(QStringLiteral("FilterImg")))
        preview->setPicture(correctionSample_);
    emit correctionSampleChanged(correctionSample_);
}

void SourceLists::RestoreSelection(const AppSettings::Scenario& stored, AppFlags& flags) {
    // The namespace is spelled out to call the free function; the plain name would find this
    // method. It gets the present counts, so SourcesInit must have read the folders before.
    const RestoredSelection r =
        velmora::RestoreSelection(stored.sources, stored.commercials, sourceCount(), commercialCount());
    setChecks(list("MultiSource"), r.sourceChecks);
    flags.currentSourceIndex = r.currentSourceIndex;
    if (auto* l = list("MultiSource")) l->setCurrentRow(r.currentSourceIndex);
    setChecks(list("MultiVideo"), r.commercialChecks);
    flags.currentCommercialIndex = r.currentCommercialIndex;
    if (auto* l = list("MultiVideo"); l && r.selectCommercial()) l->setCurrentRow(r.currentCommercialIndex);
    SyncListChecks();
}

// Call this before the settings are written, as it fills the two selection fields from the
// thumbnail lists. The plain lists are brought into line afterwards.
void SourceLists::StoreSelection(AppSettings::Scenario& stored, const AppFlags& flags) {
    stored.sources = StoreSourceSelection(checksOf(list("MultiSource")), flags.currentSourceIndex);
    stored.commercials = StoreCommercialSelection(checksOf(list("MultiVideo")));
    SyncListChecks();
}

void SourceLists::SyncListChecks() {
    setChecks(list("SourceBox"), checksOf(list("MultiSource")));
    setChecks(list("VideoBox"), checksOf(list("MultiVideo")));
}

void SourceLists::SyncMulti() {
    setChecks(list("MultiVideo"), checksOf(list("VideoBox")));
    setChecks(list("MultiSource"), checksOf(list("SourceBox")));
    auto* mute = root_->findChild<QCheckBox*>(QStringLiteral("CBMute"));
    auto* mute2 = root_->findChild<QCheckBox*>(QStringLiteral("CBMute2"));
    // Goes one way only: CBMute2 decides and CBMute takes over its state.
    if (mute && mute2) mute->setChecked(mute2->isChecked());
}

void SourceLists::SelectAllOrNot(Set set, bool select) {
    QListWidget* box = list(set == Set::Sources ? "SourceBox" : "VideoBox");
    if (box) {
        // Marks are changed in the plain list, then SyncMulti carries them to the thumbnails. When
        // sources are deselected, the first item is checked again after the rest are cleared, so
        // five sources end with item 0 alone checked.
        setChecks(box, QList<bool>(box->count(), select));
        if (set == Set::Sources && !select && box->count() > 0) box->item(0)->setCheckState(Qt::Checked);
    }
    SyncMulti();
}

QString SourceLists::sourcePath(int index) const {
    // value() gives an empty string for an index outside the list, so -1 for "none" needs no check
    // by the caller.
    return sources_.value(index);
}

QString SourceLists::commercialPath(int index) const {
    return commercials_.value(index);
}

int SourceLists::nextCheckedSource(int current) const {
    const QList<bool> checks = sourceChecks();
    const int n = int(checks.size());
    for (int step = 1; step <= n; ++step) {
        // With four sources, 0 and 2 checked and 2 current, the steps try 3, then 4 % 4 = 0, and
        // return 0. The last step comes back to current itself, so a single checked source follows
        // itself. A negative current starts at item 0, and with no sources the loop does not run,
        // so nothing is divided by zero.
        const int i = ((current < 0 ? -1 : current) + step) % n;
        if (checks.at(i)) return i;
    }
    return current;
}

int SourceLists::selectedSourceIndex() const {
    const QListWidget* l = list("MultiSource");
    // A missing list and a list without a current row both give -1.
    return l ? l->currentRow() : -1;
}

int SourceLists::selectedFrame() const {
    const QListWidget* l = list("MultiFrame");
    return l ? l->currentRow() : -1;
}

int SourceLists::selectedMask() const {
    const QListWidget* l = list("MultiMask");
    return l ? l->currentRow() : -1;
}

QList<bool> SourceLists::sourceChecks() const {
    return checksOf(list("MultiSource"));
}

QList<bool> SourceLists::commercialChecks() const {
    return checksOf(list("MultiVideo"));
}

QImage SourceLists::thumbnail(const char* listName, int row) const {
    const QListWidget* l = list(listName);
    // An unknown list or a row outside it gives a null image.
    if (!l || row < 0 || row >= l->count()) return {};
    return l->item(row)->icon().pixmap(ThumbnailCache::Size).toImage();
}

} // namespace velmora

/*
 * Builds the guests tab in two groups: the upload server's settings and state on the left, the
 * photos waiting for approval on the right. The settings share one grid of three columns, filled
 * from top to bottom by a running row counter. The labels for address, QR code, state and counts
 * start empty, because the page starts no server and has nothing to show in them yet. Ranges come
 * from the shared settings header, so the boxes accept the limits defined there.
 */
#include "ui/panels/GuestsPage.h"

#include "config/AppSettings.h"
#include "ui/panels/PanelKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

GuestsPage::GuestsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GuestsTab"));
    setWindowTitle(QStringLiteral(" Guests "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);

    auto* server = kit::group(this, "GuestServerBox", QStringLiteral(" Guest uploads"));
    auto* grid = new QGridLayout(server);
    grid->setColumnStretch(1, 1);
    // Within a row only the last widget added advances the counter; the ones before it use it
    // unchanged. The port label and its box both land in row 1 that way. A widget added after the
    // increment would slip into the next row.
    int row = 0;
    grid->addWidget(kit::check(server, "GuestEnabled", QStringLiteral(" Guests may send photos")), row++, 0,
                    1, 3);
    grid->addWidget(kit::label(server, "GuestPortLbl", QStringLiteral("Port")), row, 0);
    auto* port = kit::spin(server, "GuestPort", ranges::guestPort.min, ranges::guestPort.max, 8090);
    // A port is written as 8090, not with a thousands separator as 8,090.
    port->setGroupSeparatorShown(false);
    grid->addWidget(port, row++, 1, Qt::AlignLeft);
    grid->addWidget(kit::label(server, "GuestCodeLbl", QStringLiteral("Event code")), row, 0);
    auto* code = new QLineEdit(server);
    code->setObjectName(QStringLiteral("GuestCode"));
    code->setReadOnly(true); // made by the program, so it never holds what an address cannot
    code->setMaxLength(EventCodeLength);
    grid->addWidget(code, row, 1);
    grid->addWidget(kit::button(server, "GuestNewCodeBtn", QStringLiteral("New code")), row++, 2);
    grid->addWidget(kit::check(server, "GuestModerate", QStringLiteral(" Moderate"), true), row++, 0, 1, 3);
    grid->addWidget(kit::label(server, "GuestMaxSizeLbl", QStringLiteral("Largest photo (MB)")), row, 0);
    grid->addWidget(
        kit::spin(server, "GuestMaxSize", ranges::guestMaxSizeMb.min, ranges::guestMaxSizeMb.max, 30), row++,
        1, Qt::AlignLeft);
    grid->addWidget(kit::check(server, "GuestShowQr", QStringLiteral(" Show QR code")), row, 0);
    // The position in the list is the stored kind of corner, counted row by row from the top left;
    // 3 starts with "Bottom right".
    grid->addWidget(kit::combo(server, "GuestQrCorner",
                               {QStringLiteral("Top left"), QStringLiteral("Top right"),
                                QStringLiteral("Bottom left"), QStringLiteral("Bottom right")},
                               3),
                    row++, 1, Qt::AlignLeft);
    grid->addWidget(kit::check(server, "GuestKeepUp", QStringLiteral(" Keep up"), true), row, 0);
    auto* floor = kit::spin(server, "GuestKeepUpFloor", ranges::keepUpFloor.min, ranges::keepUpFloor.max, 40);
    floor->setSuffix(QStringLiteral(" %"));
    // Switch, floor and current state share row 6, so the counter moves on only after the label in
    // column 2.
    grid->addWidget(floor, row, 1, Qt::AlignLeft);
    auto* pace = kit::label(server, "GuestKeepUpState", QString()); // empty at the operator's times
    grid->addWidget(pace, row++, 2);
    grid->addWidget(kit::label(server, "GuestAddressLbl", QStringLiteral("Address for guests")), row++, 0, 1,
                    3);
    auto* address = kit::label(server, "GuestAddress", QString());
    // Plain text keeps the label from reading characters in the address as markup, and the next
    // line lets the operator select and copy it by mouse or keyboard.
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address->setWordWrap(true);
    // The code beside the address, so the operator can scan it from the desk to try the page.
    auto* qr = kit::label(server, "GuestQrCode", QString());
    // The square is reserved even while it is empty, so the address beside it does not jump when
    // the code appears.
    qr->setFixedSize(QrSide, QrSide);
    qr->setAlignment(Qt::AlignCenter);
    auto* shown = new QHBoxLayout;
    shown->addWidget(qr, 0, Qt::AlignTop);
    auto* beside = new QVBoxLayout;
    beside->addWidget(address);
    // Starts disabled, as there is no address to put on a sign yet.
    beside->addWidget(kit::button(server, "GuestSignButton", QStringLiteral("Save sign"), false), 0,
                      Qt::AlignLeft);
    beside->addStretch();
    shown->addLayout(beside, 1);
    grid->addLayout(shown, row++, 0, 1, 3);
    auto* state = kit::label(server, "GuestServerState", QString());
    state->setTextFormat(Qt::PlainText);
    state->setWordWrap(true);
    grid->addWidget(state, row++, 0, 1, 3);
    auto* counts = kit::label(server, "GuestCounts", QString());
    counts->setTextFormat(Qt::PlainText);
    counts->setWordWrap(true);
    grid->addWidget(counts, row++, 0, 1, 3);
    // The counter stands at 11 here, one past the counts, and this empty row takes the spare
    // height.
    grid->setRowStretch(row, 1);
    // Stretch 2 against 3 below: of 1000 pixels to share, about 400 go to the settings and 600 to
    // the waiting photos.
    layout->addWidget(server, 2);

    auto* moderation = kit::group(this, "GuestWaitingBox", QStringLiteral(" Waiting for approval"));
    auto* ml = new QVBoxLayout(moderation);
    auto* list = kit::thumbnails(moderation, "GuestWaitingList", QSize(160, 120));
    // At most one photo is selected at a time, so a decision made on the selection concerns a
    // single photo.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    ml->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    // The letters in the captions name keys, but this page installs no shortcuts; it only shows
    // them.
    buttons->addWidget(kit::button(moderation, "GuestApproveBtn", QStringLiteral("Approve (A)")));
    buttons->addWidget(kit::button(moderation, "GuestRejectBtn", QStringLiteral("Reject (R)")));
    buttons->addStretch();
    ml->addLayout(buttons);
    layout->addWidget(moderation, 3);
}

} // namespace velmora

#pragma once

#include <QStringList>

namespace velmora {

// The 242 items of the four transition lists: 0 "None", 1 "Random transition", then effects 1..240.
const QStringList& TransitionNames();

} // namespace velmora

#pragma once
// The texts in which the main window shows beam data: the cavity summary above the beam-data
// table and the readout of the cavity plot's cursor.

#include "optics/beamData.h"

#include <QString>

#include <string>
#include <vector>

namespace orlenz {

// Free spectral range, optical round trip, round-trip Gouy phases, mode spacings, the
// near-degeneracy warning and the transverse modes' offsets, as rich text.
QString beamSummaryHtml(const CavityModes& modes);

// The beam at position z (mm) along the cavity in both planes, computed from q there: the
// element it is in, w (µm, and the physical radius inside Brewster elements) and R (mm).
// `names` are the elements' entry texts in list order.
QString beamReadout(const CavityBeamData& data, const std::vector<std::string>& names, double z);

} // namespace orlenz

#pragma once

#include <QByteArray>

class RankingModel;

// The ranking as a file that a spreadsheet opens as it is, Slovak Excel on
// Windows included: UTF-8 with a byte-order mark (without it the letters
// are read as Windows-1250), fields separated by ";", CR LF line ends, a
// heading line, and the time in seconds with a decimal comma under a
// heading that names the unit. Place and points are plain numbers; the
// texts are neutralised so that a spreadsheet never takes one for a
// formula. Contacts are not in the ranking, so not in the file either.
namespace RankingExport {

QByteArray csv(const RankingModel &ranking);

} // namespace RankingExport

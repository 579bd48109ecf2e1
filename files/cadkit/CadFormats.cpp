/*
 * Chooses a decoder by the path's lower-cased extension; only the JWW decoder gets storeElements,
 * and any other extension returns a load with just a reason.
 */
#include "files/cadkit/CadFormats.h"

#include "files/cadkit/CadJww.h"

#include <QFileInfo>
#include <QString>

namespace korvo::cadkit {

CadLoad LoadCadFile(const std::string& path, std::uint64_t storeElements) {
  // A path without an extension yields an empty suffix, which matches none and reaches the reason.
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == "dwg") return LoadDwg(path);
  if (suffix == "dxf") return LoadDxf(path);
  if (suffix == "jww") return LoadJww(path, storeElements);
  CadLoad load;
  load.reason = "DXF でも DWG でも JWW でもないファイルです";
  return load;
}

}  // namespace korvo::cadkit

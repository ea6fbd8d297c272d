// The icon of the program's windows: packaging/contour-gcode.svg, compiled into the program as
// the resource ":/contour-gcode.svg", so that no installed file is needed to show it. Example:
// ProgramIcon().pixmap(48, 48) is the icon drawn at 48 x 48 pixels, not a null pixmap.
#pragma once

#include <QIcon>
#include <QString>

namespace app {

inline QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/contour-gcode.svg"));
}

}  // namespace app

/*
 * Probes the app icon to tell whether compiled-in resources are linked.
 */
#include "resources/ResourcePaths.h"

#include <QFile>

namespace velmora::resources {

bool Available() {
    return QFile::exists(QString::fromLatin1(kAppIcon));
}

}  // namespace velmora::resources

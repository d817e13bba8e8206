/*
 * Builds an empty child widget that only passes its parent on.
 */
#include "video/CVideoViewWnd.h"

namespace velmora::video {

CVideoViewWnd::CVideoViewWnd(QWidget* parent) : QWidget(parent) {}

}  // namespace velmora::video

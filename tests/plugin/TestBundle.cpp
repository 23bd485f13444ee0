// The plug-in linked into this test program is not inside its bundle: tell the
// framework where the built bundle's artwork is, before any test makes an editor.
#include "BundleResources.h"
#include "DroskavelConfig.h"

namespace
{
const bool kRegistered = (RegisterBundleFolder(BUNDLE_ID, DROSKAVEL_BUNDLE_DIR), true);
}

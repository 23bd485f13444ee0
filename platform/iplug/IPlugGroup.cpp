#include "IPlugGroup.h"

namespace
{
// The editor is hosted through the plug-in's own editor entries; the view object only
// marks that this bundle offers one.
class IPlugDigiView : public CPlugInView
{
};

CPlugInView* NewIPlugDigiView()
{
  return new IPlugDigiView();
}
} // namespace

void IPlugGroup::Initialize()
{
  CEffectGroup::Initialize();
  RegisterViewFactory(kIPlugViewFactoryName, NewIPlugDigiView);
}

IPlugGroup::~IPlugGroup() = default;

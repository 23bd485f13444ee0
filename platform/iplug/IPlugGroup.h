// The framework's process group. Its constructor (names, IDs, version, group gestalt)
// and CreateEffectTypes are supplied with the plug-in's registration; Initialize runs
// the library's group initialisation and then registers the editor view factory.
// Threads: the loading thread only.
#pragma once

#include "CEffectGroup.h"

class IPlugGroup : public CEffectGroup
{
public:
  IPlugGroup();
  void Initialize() override;
  ~IPlugGroup() override;

protected:
  void CreateEffectTypes() override;
};

// Name under which the framework registers its editor view factory.
constexpr const char* kIPlugViewFactoryName = "IPlugDigiView";

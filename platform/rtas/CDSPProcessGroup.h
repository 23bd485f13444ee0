// A process group whose types run on the host's processor. Same threading as
// CProcessGroup; nothing of its own beyond the group initialisation.
#pragma once

#include "CProcessGroup.h"

class CDSPProcessGroup : public CProcessGroup
{
public:
  void Initialize() override { CProcessGroup::Initialize(); }
};

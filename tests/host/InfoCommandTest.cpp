// The info command as a user runs it.
#include "HostRun.h"

using HostInfo = HostProgram;

TEST_F(HostInfo, ShowsTheLatencyOfEachType)
{
  const HostResult r = Run({"info"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("  instantiates: yes\n  latency: 0 frames\n"), std::string::npos) << r.out;
}

// The validator's groups of cases, one source file each.
#pragma once

#include <string>

namespace vv {

class tValidator;

void RunBinaryGroup(tValidator& v);
void RunLifecycleGroup(tValidator& v);
void RunDispatcherGroup(tValidator& v);
void RunAudioGroup(tValidator& v);
void RunLatencyGroup(tValidator& v);
void RunThreadsGroup(tValidator& v);
void RunRealtimeGroup(tValidator& v);
void RunEditorGroup(tValidator& v);
void RunFuzzGroup(tValidator& v);

struct tGroup {
  const char* name;
  void (*run)(tValidator&);
  const char* about;
};
// In running order.
extern const tGroup kGroups[];
extern const int kGroupCount;
bool IsGroupName(const std::string& name);
// --list-parameters: index, name, value, display and label of each parameter.
int ListParameters();

}  // namespace vv

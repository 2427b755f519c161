// The common root of the toolkit's objects and the change-notice type.
// A notice carries its sender, so one handler can serve many objects.
#pragma once

#include <functional>

namespace quellar::ui {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

}  // namespace quellar::ui

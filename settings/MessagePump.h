#pragma once

namespace pelorin {

// Handles the window's pending events once; the command-line tool's does nothing.
class MessagePump {
  public:
    virtual ~MessagePump() = default;
    virtual void ProcessMessages() = 0;
};

}  // namespace pelorin

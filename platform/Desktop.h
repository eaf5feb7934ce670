#pragma once

#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/Interface.h"
#include "platform/LoginItemService.h"
#include "platform/ProcessEnvironment.h"
#include "platform/StatusBar.h"
#include "platform/WindowSystem.h"

namespace vesperlock::platform {

// Every desktop operation the application logic uses, reached through one object that the entry
// point creates (the real toolkit binding) or a test creates (the in-memory platform).
class Desktop : public Interface {
public:
    virtual Application& application() = 0;
    virtual EventLoop& eventLoop() = 0;
    virtual ProcessEnvironment& environment() = 0;
    virtual Console& console() = 0;
    virtual StatusBar& statusBar() = 0;
    virtual WindowSystem& windowSystem() = 0;
    virtual LoginItemService& loginItemService() = 0;
};

} // namespace vesperlock::platform

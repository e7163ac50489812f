// The 26-byte room settings record both programs exchange, with the server's defaults.
#pragma once

#include "client/frontend/room_settings.h"

// The engine's language texts, which live in app/ so the disk layer below the engine shares them.
#pragma once

#include "app/EngineTexts.h"

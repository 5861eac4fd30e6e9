// The load module's entry: configuration and signature blocks, the main process and the
// creation of the algorithm object.
#pragma once

#include <array>

#include "alg/travok_algorithm.h"
#include "hostif/types.h"

inline constexpr std::size_t kLmConfigurationSize = 4164;
inline constexpr std::size_t kAlgoSignatureSize = 1040;

// The two data blocks the loader and the host read from the module file.
extern const std::array<u8, kLmConfigurationSize> lm_configuration;
extern const std::array<u8, kAlgoSignatureSize> algo_signature;

// Name of the module's main process (the configuration's OSE_LM_MAIN_NAME).
inline constexpr const char* kLmMainName = "4827705A";

// Entry of the module's main process; never returns.
void lm_alg_main();
// The main process body.
void LmAlgInit();
// Builds the algorithm object for this module's device; null when creation failed.
TravokAlgorithm* AlgoCreate();

// Test seam: when set, AlgoCreate calls this instead of building the device's algorithm.
using AlgoCreateFn = TravokAlgorithm* (*)();
void SetAlgoCreateHook(AlgoCreateFn fn);

// Returns the module-wide state to its state at load (for drivers that run several jobs in one
// process, after the main process has been stopped).
void LmModuleReset();

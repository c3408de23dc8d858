// SuperRecover: the deep-scan body of the scan engine (recovery mode 6).
#pragma once

class CScanContext;

/// Opens the scan's source read-only, runs the deep scan over it with the chosen formats and the
/// advanced settings, and hands the hits to the scan's owner. Registered as EScanBody::kDeepScan.
void SuperRecover(CScanContext& scan);

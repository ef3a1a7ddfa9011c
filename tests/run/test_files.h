// Whole-file helpers for the run's tests, and the temporary folder they use.
#pragma once

#include "support/file_bytes.h"
#include "support/temp_folder.h"

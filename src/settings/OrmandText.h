#pragma once

// Filled in as this part of the unit is written.

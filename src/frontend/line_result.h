#pragma once

// What the handling of one input line leaves the loop to do.
enum class LineResult { Continue, Quit };

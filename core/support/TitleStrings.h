// The title and version lines of our string package carry the build's numbers, which are put in when they are shown.
#pragma once

// Rewrites both lines in every setup language. Once they hold the numbers, running again changes nothing.
void UpdateTitleStrings();

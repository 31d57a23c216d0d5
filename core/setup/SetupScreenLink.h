// What the variables and the saving ask of the setup screen while it runs: its message boxes, its redraws and its
// end. The setup loop hands over its application when the screen is up and takes it back when it closes.
#pragma once

class ApplicationObject;

// Null when no setup screen is up: then nobody is asked anything.
void SetSetupScreenApplication(ApplicationObject* application);

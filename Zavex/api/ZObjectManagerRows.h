#pragma once
// The rows of the class farm's manager table: every class the engine has a manager for, from every folder,
// in registration order (see core/ZObjectManagerTable.h). The facade installs them when the library loads.

// Hands the rows to the class farm's table.
void ZInstallObjectManagerRows();

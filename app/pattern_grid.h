// The pattern grid: the cursor-row band and 35 rows of five channels around the cursor row.
#pragma once

void SetSchemeColor(int kind, float brightness);
void DrawPatternGrid();

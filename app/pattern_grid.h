// The pattern grid: the cursor-row band and 35 rows of five channels around the cursor row.
#pragma once

void SetSchemeColor(int kind, float brightness);
void DrawPatternGrid();
int PatternShown(int channel);  // pattern the grid shows for a channel: EditPattern, or in song play its ChannelPattern (0..63)

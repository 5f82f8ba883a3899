// Main window of the editor (being written).

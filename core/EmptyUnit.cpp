// Lets a library target exist before any of its folders holds a source file.

# cmake -DINPUT=<file> -DOUTPUT=<file> -P EmbedText.cmake: writes the input's text as one C++ raw
# string literal, to be #included where the text is needed at run time.
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}.new" "R\"vq_embedded(${text})vq_embedded\"\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

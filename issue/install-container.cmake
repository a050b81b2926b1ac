# Copies the packed container to its name in the issue folder: Vx#4.exe.
file(COPY_FILE "${FROM}" "${TO}/Vx#4.exe")

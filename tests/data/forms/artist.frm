            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: Artist 
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   Silent Kite
                  2 Letter Abbreviation.:   Ab
                              Real Name.:   John O'Brien
                          Other Aliases.:   
                                 E-Mail.:   Jo@Qrb.Org
                         Street Address.:   StraáE 5
                            City, State.:   MNchen, Bavaria
                                Country.:   Germany
                                Zipcode.:   80331
                           Phone Number.:   +49 89 1234567 Ext 99999 And More Di
                            Current Age.:   42
                              Birthdate.:   01/02/80
                      Current Ocupation.:   Xy
                        Current Machine.:   486Dx2 66
                          Past Machines.:   C64/Amiga
                         Current Affils.:   
                Who You Know In Quorbel?:   Nobody Yet
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ Artist Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
Whatta Kind Of Art Do You Made [Ansi/Ascii/Rip/Vga]:   Ansi/Ascii
      Whatta Kind Of Ansies Do You Made?:   Big Ones
        Whatta Kind Of Gifs Do You Made?:   
       How Do You Define Yourself (1-10):   9
   Can You Help Our Coders With Screens?:   O'Course
    Any Additional Comments? Write'Em...:   
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
<EOF>
